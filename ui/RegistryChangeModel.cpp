/*
 * Presents a list of registry changes as a read-only table. The constructor turns each change into
 * a Row of ready strings once, and data() serves display text and tool tips from them through
 * Text(). Words that depend on the language, such as the kind, the default value's name and the
 * headers, are not stored but fetched from the text table at each request. That is why Retranslate
 * only has to announce the change and leaves the rows alone.
 */
#include "ui/RegistryChangeModel.h"

#include <utility>

#include "monitor/Texts.h"
#include "platform/qt/QtText.h"
#include "registry/RegistryExport.h"
#include "registry/RegistryValueData.h"

namespace tolmi {

namespace {

using registry::RegistryChange;
using registry::RegistryValueData;

// A value's data as a reader takes it in, with its type; Wine's own text when it does not
// parse, so that nothing is hidden.
void Decoded(const std::string& wineData, bool flag, QString& text, QString& type) {
    // Empty data leaves both outputs untouched, so a side with no data shows blank and gives no
    // type.
    if (wineData.empty()) return;
    // Flagged data is shown as it stands, without decoding, and therefore has no type.
    if (flag) {
        text = QString::fromStdString(wineData);
        return;
    }
    const RegistryValueData value = RegistryValueData::Decode(wineData);
    text = QString::fromStdString(value.text);
    if (value.ok) type = QString::fromStdString(registry::TypeName(value.type));
}

QString KindText(RegistryChange::Kind kind) {
    const Texts& t = T();
    switch (kind) {
        case RegistryChange::Kind::KeyAdded:
            return FromCp932(t.registryKeyAdded);
        case RegistryChange::Kind::KeyRemoved:
            return FromCp932(t.registryKeyRemoved);
        case RegistryChange::Kind::ValueAdded:
            return FromCp932(t.registryValueAdded);
        case RegistryChange::Kind::ValueRemoved:
            return FromCp932(t.registryValueRemoved);
        case RegistryChange::Kind::ValueChanged:
            break;
    }
    // A changed value leaves the switch by its break and gets its words here, so the function
    // returns a text on every path.
    return FromCp932(t.registryValueChanged);
}

}  // namespace

RegistryChangeModel::RegistryChangeModel(std::vector<RegistryChange> changes,
                                         const std::string& relativeTo, QObject* parent)
    : QAbstractTableModel(parent) {
    std::string root = registry::RootKeyName(relativeTo);
    // When RootKeyName knows no name, relativeTo itself becomes the prefix. With root R, the key
    // A\B is shown as R\A\B; if both are empty, the key stands alone.
    if (root.empty()) root = relativeTo;
    rows_.reserve(changes.size());
    for (const RegistryChange& c : changes) {
        Row row;
        row.kind = c.kind;
        row.key = QString::fromStdString(root.empty() ? c.key : root + "\\" + c.key);
        const bool isKey =
            c.kind == RegistryChange::Kind::KeyAdded || c.kind == RegistryChange::Kind::KeyRemoved;
        if (!isKey) {
            row.value = QString::fromStdString(c.value);
            QString beforeType, afterType;
            Decoded(c.before, c.flag, row.before, beforeType);
            Decoded(c.after, c.flag, row.after, afterType);
            // An added value usually has only an after type and a removed one only a before type,
            // so whichever exists is used. If both exist and differ, say X before and Y after, the
            // column shows X → Y.
            row.type = afterType.isEmpty() ? beforeType : afterType;
            if (!beforeType.isEmpty() && !afterType.isEmpty() && beforeType != afterType)
                row.type = beforeType + QStringLiteral(" \u2192 ") + afterType;
        }
        row.defaultValue = !isKey && c.defaultValue;
        rows_.push_back(std::move(row));
    }
}

int RegistryChangeModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children; Qt expects zero there.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RegistryChangeModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString RegistryChangeModel::Text(int row, Column column) const {
    // Checked before the cast to size_t, which would turn a negative row into a huge index.
    if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
    const Row& r = rows_[static_cast<std::size_t>(row)];
    switch (column) {
        case Kind:
            return KindText(r.kind);
        case Key:
            return r.key;
        case Value:
            // The default value has no name of its own; its words follow the language.
            return r.defaultValue ? FromCp932(T().registryDefaultValue) : r.value;
        case Type:
            return r.type;
        case Before:
            return r.before;
        case After:
            return r.after;
        // ColumnCount is the number of columns, not a column; it is listed so the switch covers it
        // and falls through to the empty text.
        case ColumnCount:
            break;
    }
    return {};
}

QVariant RegistryChangeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto column = static_cast<Column>(index.column());
    if (role == Qt::DisplayRole) {
        // A long string stays one line in the list; its whole text is the tool tip's.
        QString text = Text(index.row(), column);
        text.replace(u'\n', u' ');
        return text;
    }
    if (role == Qt::ToolTipRole && (column == Before || column == After || column == Key))
        return Text(index.row(), column);
    return {};
}

QVariant RegistryChangeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const Texts& t = T();
    switch (section) {
        case Kind:
            return FromCp932(t.registryColumnKind);
        case Key:
            return FromCp932(t.registryColumnKey);
        case Value:
            return FromCp932(t.registryColumnValue);
        case Type:
            return FromCp932(t.registryColumnType);
        case Before:
            return FromCp932(t.registryColumnBefore);
        case After:
            return FromCp932(t.registryColumnAfter);
        default:
            break;
    }
    return {};
}

void RegistryChangeModel::Retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // Only Kind and Value hold words of the current language, so the range runs from one to the
    // other over all rows. Without rows there would be no valid index to report, hence the test.
    if (!rows_.empty()) emit dataChanged(index(0, Kind), index(rowCount() - 1, Value));
}

}  // namespace tolmi
