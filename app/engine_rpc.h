// The two things the program itself ever asks of the download engine over
// its RPC port on 127.0.0.1: whether something listens there, and "save your
// session now" when the program or Windows is about to end. Everything else
// is the page's business.
#pragma once

#include "base/text_convert.h"

// True when a TCP connection to 127.0.0.1:`port` is accepted within
// `timeoutMs`. A Linux aria2c under Wine is invisible to the process list, so
// this is how the program sees it there.
bool rpcPortAnswers(int port, unsigned timeoutMs = 500);

// The JSON-RPC request body for `method` with the secret as its token (none
// when the secret is empty). The secret is escaped as a JSON string.
std::string rpcRequestBody(const AnsiText& method, const AnsiText& secret);

// Sends `method` (no other parameters) to the engine at 127.0.0.1:`port` over
// plain HTTP and waits at most `timeoutMs` in all for its answer. True when the
// answer is a JSON-RPC result of "OK".
bool callEngine(int port, const AnsiText& secret, const AnsiText& method, unsigned timeoutMs = 3000);
