// Standard output and standard input as channels of bytes.
#pragma once

namespace dsrtool {

// Makes standard output pass bytes through as they are. On Windows it starts in text mode, where
// every line feed would gain a carriage return; elsewhere there is nothing to do.
void SetBinaryStandardOutput();

// Whether standard output is a terminal (not a file or a pipe): where a person reads it.
bool StandardOutputIsTerminal();
// Makes the terminal on standard output take colour escapes (ANSI); false when it cannot (an old
// Windows console), and then none should be written.
bool EnableTerminalColour();
// Whether standard error is a terminal: where progress may be shown.
bool StandardErrorIsTerminal();
// Makes standard input pass bytes through as they are (no carriage return dropped on Windows).
void SetBinaryStandardInput();

}  // namespace dsrtool
