// The COM side of the automation seam, for code that already holds an
// IDispatch (the backend tests do).
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "platform/automation.h"

namespace platform {

// Wraps `dispatch` as an automation object, taking over one reference of it
// (which the returned owner releases). Null gives an empty owner.
AutomationRef WrapDispatch(IDispatch* dispatch);

}  // namespace platform
