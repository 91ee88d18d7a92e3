// The five built-in window descriptions, in the order the runtime is given them.
#pragma once

#include "runtime/window_description.h"

extern const WindowDescription StartWindowDescription;
extern const WindowDescription LicenceWindowDescription;
extern const WindowDescription FolderWindowDescription;
extern const WindowDescription ProgressWindowDescription;
extern const WindowDescription FinishWindowDescription;
