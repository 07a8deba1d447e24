#pragma once
// Serving one accepted connection: read the request head, log it, answer it.
#include "standin/Answer.h"

#include <functional>

namespace standin {

struct ConnectionContext {
    int wakeFd = -1;
    std::function<void(const LoggedRequest&)> log;
    std::function<Answer(const LoggedRequest&)> answerFor;  // for well-formed GETs
};

void serveConnection(UniqueFd connection, const ConnectionContext& context);

}  // namespace standin
