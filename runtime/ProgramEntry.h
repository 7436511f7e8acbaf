#pragma once
// The runtime program: unit start-up, a package handed to a running instance,
// one instance per user, and the hidden main form with its command socket.
//
// The command line: "reload" (wait, up to 10 s, for the running instance to
// end, then take its place), "unpack:<package>" (given to the running
// instance, or imported by this one when none runs), or one text command
// ("loadTheme:<name>", "showMsg:<text>" ...). Any other second start ends at
// once without a window or a message.
#include "runtime/RuntimeServices.h"

// How long "reload" waits for the previous instance to let go.
inline constexpr int ReloadWaitMs = 10000;

int VantoraMain(int argc, char **argv, RuntimeServices services = {});
