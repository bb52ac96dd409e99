#include "platform/win32/wide.h"
