#pragma once

namespace zq::platform {

// Opens on /dev/null each of descriptors 0, 1 and 2 that the program was started without (a shell's
// `>&-`, a launcher that closes them). Otherwise the first files the program opens would take their
// numbers: its log would get what it prints, or a picture the text of an error. Every program calls
// it first in its main, the game and every tool. False, errno telling why, when one was closed and
// could not be opened.
bool OpenStandardStreams();

} // namespace zq::platform
