/*
 * Sets the cancel flag before aborting running conversions, so an interrupted worker finds it set.
 */
#include "app/batch_cancel.h"

#include "platform/conversion_abort.h"
#include "platform/office_abort.h"

void BatchCancel::Request() noexcept {
  requested_.store(true);
  platform::RequestOfficeAbort();
  platform::RequestConversionAbort();
}
