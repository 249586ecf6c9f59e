// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A value, or the message (UTF-8) that says why there is none. Readers of file formats
// return one: they take the bytes (or a stream) and never a path, so a test feeds them a
// string; the caller reads the file (readWholeFile) and writes through safeWrite.
#include <optional>
#include <string>
#include <utility>

#include "core/storage/outcome.h"

namespace mevro {

template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value converts implicitly
  static Result failure(std::string message) { return Result(Outcome::failure(std::move(message))); }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  // The failure as an Outcome (success when there is a value).
  Outcome outcome() const { return ok() ? Outcome::success() : error_; }
  const std::string& message() const { return error_.message; }

 private:
  explicit Result(Outcome error) : error_(std::move(error)) {}
  std::optional<T> value_;
  Outcome error_;
};

}  // namespace mevro
