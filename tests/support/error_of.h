#pragma once
// The automation error number a call fails with, or 0 when it succeeds.

#include <functional>

#include "common/errors/automation_error.h"

namespace korvane::testing {

inline long ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const AutomationError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace korvane::testing
