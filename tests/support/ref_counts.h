// The reference count of a reference-counted object, read without changing it.
#pragma once

template <class T>
int References(T& object) {
  object.AddRef();
  return object.Release();
}
