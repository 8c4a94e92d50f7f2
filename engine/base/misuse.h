// Misuse of the runtime that it survives by ignoring or refusing the call (a node added twice, an
// action on a node removed for good, a texture larger than the GL takes). Each kind is logged
// once a run, under the tag "twig", naming what was misused and how to do it right: a loop that
// repeats the mistake every frame must not drown the log.
#pragma once

namespace twig {

// kind: a short fixed name of the mistake ("addChild", ...), the key of "once".
void reportMisuse(const char* kind, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Tells every kind again (tests boot the runtime many times in one process).
void forgetMisuseReports();

}  // namespace twig
