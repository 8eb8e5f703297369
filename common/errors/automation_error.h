#pragma once
// The one way an outside call fails: a number and a description, as an automation
// error reaches a COM client (Word's 429, 462, 5408; the runtime's 53 "File not found").

#include <stdexcept>
#include <string>

namespace korvane {

class AutomationError : public std::runtime_error {
 public:
  AutomationError(long number, std::string description)
      : std::runtime_error(description), number_(number), description_(std::move(description)) {}

  long number() const noexcept { return number_; }
  const std::string& description() const noexcept { return description_; }

 private:
  long number_;
  std::string description_;
};

// Run-time error numbers of the scripting runtime and the VB runtime that callers tell apart.
namespace vberr {
inline constexpr long kOverflow = 6;
inline constexpr long kSubscriptOutOfRange = 9;
inline constexpr long kBadFileName = 52;
inline constexpr long kFileNotFound = 53;
inline constexpr long kFileAlreadyExists = 58;
inline constexpr long kDeviceUnavailable = 68;
inline constexpr long kPermissionDenied = 70;
inline constexpr long kPathFileAccessError = 75;
inline constexpr long kPathNotFound = 76;
inline constexpr long kInvalidProcedureCall = 5;
inline constexpr long kCannotCreateObject = 429;
}  // namespace vberr

}  // namespace korvane
