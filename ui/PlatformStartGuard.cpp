#include "ui/PlatformStartGuard.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "monitor/Texts.h"
#include "platform/Text.h"

namespace tolmi {

namespace {

// Qt's handler is a plain function; there is one guard at a time.
PlatformStartGuard* current = nullptr;

}  // namespace

PlatformStartGuard::PlatformStartGuard() {
    current = this;
    active_ = true;
    previous_ = qInstallMessageHandler(&PlatformStartGuard::Handle);
}

PlatformStartGuard::~PlatformStartGuard() {
    Passed();
}

void PlatformStartGuard::Passed() {
    if (!active_) return;
    active_ = false;
    qInstallMessageHandler(previous_);
    current = nullptr;
    for (const Held& held : held_) {
        const QByteArray category = held.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        qt_message_output(held.type, context, held.text);
    }
    held_.clear();
}

void PlatformStartGuard::Handle(QtMsgType type, const QMessageLogContext& context,
                                const QString& text) {
    if (type == QtFatalMsg) {
        const std::string line = text::ToUtf8(T().noDisplay) + "\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        // Nothing has been set up that an orderly exit would have to close.
        std::_Exit(1);
    }
    if (current != nullptr) {
        current->held_.push_back(
            {type, QString::fromUtf8(context.category ? context.category : "default"), text});
    }
}

}  // namespace tolmi
