// A module under the imaging module's name whose table is from another build
// of the program (an older version, with none of the calls filled in), as an
// upgrade that left an old module behind would give. The program must refuse
// it rather than call into it.
#include "platform/qt/imaging_module_table.h"

extern "C" __attribute__((visibility("default"))) const platform::ImagingModuleTable* TolvexImagingModule() {
  static const platform::ImagingModuleTable table = {sizeof(platform::ImagingModuleTable),
                                                     platform::kImagingModuleVersion - 1,
                                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                     nullptr};
  return &table;
}
