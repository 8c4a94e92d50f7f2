// Names of the natives the host class declares: Java_, the mangled class, '_', the method.
#pragma once

#ifndef PW_JNI_PREFIX
#error "PW_JNI_PREFIX must name the mangled host class (host/jni/CMakeLists.txt sets it)"
#endif

#define PW_PASTE2(a, b) a##b
#define PW_PASTE(a, b) PW_PASTE2(a, b)
#define PW_NATIVE(name) PW_PASTE(PW_JNI_PREFIX, PW_PASTE(_, name))
