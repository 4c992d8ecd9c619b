#include "monitor/SystemFiles.h"

namespace tolmi {

void BackupSystemFiles(MainWindowModel&, Services&) {}
void CheckSystemFiles(MainWindowModel&, Services&) {}
void CompareSystemFile(const SystemFileBackup&, const std::string&, Services&) {}

}  // namespace tolmi
