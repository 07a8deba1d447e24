#pragma once
// Serving one accepted connection: read the request head, log it, answer it.
// wakeFd becomes readable when the server stops, which ends every wait at once.
#include "standin/Answer.h"
#include "standin/LoggedRequest.h"

#include <functional>

namespace standin {

struct ConnectionContext {
    std::function<void(const LoggedRequest&)> log;
    std::function<Answer(const LoggedRequest&)> answerFor;  // for well-formed GETs
};

void serveConnection(UniqueFd connection, int wakeFd, const ConnectionContext& context);

}  // namespace standin
