// The download engine's settings file, aria2.conf, as the program needs it:
// the secret that guards the engine's RPC interface, and where that
// interface listens.
//
//   EngineConf conf = prepareEngineConf(runDirectory);  // before the engine starts
//   conf.secret   -> "" when the file has none and none could be added
//   conf.rpcUrl() -> "http://127.0.0.1:6800/jsonrpc"
//
// Without a secret, any web page in any browser on the computer can drive the
// engine (aria2 answers every origin and WebSocket has no origin check at
// all), for example have it write a file into the program's own folder. So a
// conf without an active rpc-secret line gets one, made from the system's
// cryptographic generator, the first time the program starts. aria2 reads the
// secret only when it starts, so the file must have it before the launcher
// runs.
#pragma once

#include <string>

#include "base/text_convert.h"

// What became of the secret when the conf was prepared.
enum class SecretSource {
  existing,   // the conf had an active rpc-secret line: used as it is
  created,    // a new secret was written into the conf
  none,       // no conf, or it could not be read or written: no secret
};

struct EngineConf {
  bool read = false;  // the file was there and could be read
  SecretSource source = SecretSource::none;
  std::string secret;  // the bytes of the file; never shown, logged or put on a command line
  bool rpcEnabled = false;  // enable-rpc=true
  int rpcPort = 6800;
  bool rpcSecure = false;
  AnsiText sessionFile;  // save-session, as written (relative to the run directory), or ""
  AnsiText inputFile;    // input-file, as written, or ""
  AnsiText logFile;      // log, as written, or ""

  AnsiText rpcUrl() const;
};

// --- the file's text; no I/O -------------------------------------------------

// The value of the last active "name=value" line, read the way aria2 reads its
// conf: a line whose first byte is '#' is a comment, the name and the value
// are trimmed of blanks, tabs and CR. Empty when there is none.
AnsiText confValue(const std::string& text, const AnsiText& name);

// `text` with a comment line and "rpc-secret=<secret>" added at its end, in
// the file's own line endings; every other byte stays. The comment is UTF-8
// unless the file is not valid UTF-8, then code page 936, so Notepad shows it
// in the file's own encoding.
std::string withSecretAdded(const std::string& text, const AnsiText& secret);

// The settings the program uses, read from a conf's text.
EngineConf parseEngineConf(const std::string& text);

// --- secrets and the file ----------------------------------------------------

// `length` characters of [A-Za-z0-9] from the system's cryptographic generator
// (BCryptGenRandom). Empty when the generator fails.
AnsiText newSecret(size_t length = 40);

// Reads "<runDirectory>\aria2.conf" and makes sure it carries a secret (see
// the top of this file). Never fails: a missing, unreadable or unwritable file
// gives a conf without a secret, and the engine starts as before.
EngineConf prepareEngineConf(const AnsiText& runDirectory);
