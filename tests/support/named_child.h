// SPDX-License-Identifier: MIT
#pragma once
// A window's controls as a test finds them: by the names the design gives them (Label2,
// picPos, OKButton, Text1 …), the object names the windows set.

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

/// The descendant of `parent` named `name`, of type T; throws (failing the test) when there
/// is none.
template <typename T>
T& namedChild(const QObject& parent, const char* name) {
  T* child = parent.findChild<T*>(QString::fromLatin1(name));
  if (child == nullptr) {
    throw std::logic_error(std::string("no control named ") + name);
  }
  return *child;
}
