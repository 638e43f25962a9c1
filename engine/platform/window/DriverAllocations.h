#pragma once
// Mesa keeps a few allocations of its own until the process ends and unloads the driver module
// before the leak check runs, so the check can neither name nor suppress them. They are made when
// the window and its context are opened and closed, when the first picture is drawn (the driver
// sets up its code generator), when a shader is compiled, and the first time the driver copies
// pictures for us (a read-back, a copy between framebuffers, a texture upload), which sets up its
// own copying shaders. The leak check looks away only while one of those runs.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace sd {

struct DriverAllocations {
#if defined(__SANITIZE_ADDRESS__)
    DriverAllocations() { __lsan_disable(); }
    ~DriverAllocations() { __lsan_enable(); }
#else
    ~DriverAllocations() {}  // a scope guard all the same: no unused-variable warning
#endif
};

}  // namespace sd
