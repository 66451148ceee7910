#pragma once
// Included by a probe after it defines presented_by_copy(): a part of the
// back buffer copied to the window (glXCopySubBufferMESA) presents a frame
// as a buffer swap does. The program resolves the copy through GLX; the one
// handed out here calls the real one, then presented_by_copy().
#include <dlfcn.h>

#include <cstring>

namespace {
using CopySubBufferFn = void (*)(void*, unsigned long, int, int, int, int);
using AnyFn = void (*)();
using GetProcFn = AnyFn (*)(const unsigned char*);
CopySubBufferFn g_copy_sub_buffer = nullptr;

void counted_copy_sub_buffer(void* display, unsigned long drawable, int x, int y, int w, int h) {
  g_copy_sub_buffer(display, drawable, x, y, w, h);
  presented_by_copy();
}

AnyFn counted_proc(GetProcFn real, const unsigned char* name) {
  const AnyFn fn = real ? real(name) : nullptr;
  if (!fn || std::strcmp(reinterpret_cast<const char*>(name), "glXCopySubBufferMESA") != 0) return fn;
  g_copy_sub_buffer = reinterpret_cast<CopySubBufferFn>(fn);
  return reinterpret_cast<AnyFn>(&counted_copy_sub_buffer);
}
}  // namespace

extern "C" AnyFn glXGetProcAddressARB(const unsigned char* name) {
  static GetProcFn real = reinterpret_cast<GetProcFn>(dlsym(RTLD_NEXT, "glXGetProcAddressARB"));
  return counted_proc(real, name);
}

extern "C" AnyFn glXGetProcAddress(const unsigned char* name) {
  static GetProcFn real = reinterpret_cast<GetProcFn>(dlsym(RTLD_NEXT, "glXGetProcAddress"));
  return counted_proc(real, name);
}
