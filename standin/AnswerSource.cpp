/*
 * Keeps each service's misbehaviour and scripted reply, the folder path and the pause under one
 * mutex, and turns a request into an Answer. answerFor copies the settings while holding the lock
 * and builds the answer after releasing it, so setters called from another thread take effect from
 * the next request on. A scripted reply wins over the folder; otherwise folderAnswer looks the
 * number up in the PictureFolder.
 */
#include "standin/AnswerSource.h"

#include "standin/CurrentService.h"
#include "standin/RequestHead.h"

#include <utility>

namespace standin {

AnswerSource::AnswerSource(std::filesystem::path initialFolder) : folder(std::move(initialFolder)) {}

void AnswerSource::setFolder(std::filesystem::path newFolder) {
    std::lock_guard lock(mutex);
    folder = std::move(newFolder);
}

void AnswerSource::setMisbehaviour(Service service, Misbehaviour how) {
    std::lock_guard lock(mutex);
    settings[indexOf(service)].how = how;
}

void AnswerSource::setReply(Service service, Reply newReply) {
    // The Reply is moved into shared storage before the lock is taken, so the lock covers only the
    // pointer swap.
    auto shared = std::make_shared<const Reply>(std::move(newReply));
    std::lock_guard lock(mutex);
    settings[indexOf(service)].reply = std::move(shared);
}

void AnswerSource::clearReply(Service service) {
    std::lock_guard lock(mutex);
    settings[indexOf(service)].reply.reset();
}

void AnswerSource::setPauseMs(int milliseconds) {
    std::lock_guard lock(mutex);
    pauseMs = milliseconds;
}

Misbehaviour AnswerSource::misbehaviourOf(Service service) {
    std::lock_guard lock(mutex);
    const Settings& now = settings[indexOf(service)];
    return now.reply ? now.reply->how : now.how;
}

Answer AnswerSource::answerFor(Service service, const LoggedRequest& request) {
    Settings now;
    std::filesystem::path from;
    int pause = defaultPauseMs;
    {
        std::lock_guard lock(mutex);
        // Copying the shared pointer keeps the reply alive for this answer even if clearReply runs
        // meanwhile.
        now = settings[indexOf(service)];
        from = folder;
        pause = pauseMs;
    }
    Answer answer;
    // For the current service an empty folder path stays empty rather than becoming a relative
    // path named after the host.
    if (now.reply)
        answer = answerFromReply(std::move(now.reply));
    else if (service == Service::Classic)
        answer = folderAnswer(from, now.how, parsePictureTarget(request.target));
    else
        answer = folderAnswer(from.empty() ? from : from / request.tunnelHost, now.how,
                              parseCurrentTarget(request.tunnelHost, request.target));
    // The pause set here replaces whatever answerFromReply or folderAnswer left, so scripted
    // replies use it too.
    answer.pauseMs = pause;
    return answer;
}

Answer AnswerSource::folderAnswer(const std::filesystem::path& from, Misbehaviour how, const PictureQuery& query) {
    // A path that asks for no picture gets a 404 that never misbehaves; the 404 for a missing
    // picture does carry the misbehaviour.
    if (!query.isPicture) return pageAnswer(404);
    std::optional<FolderPicture> picture = pictures.find(from, query.uin);
    if (!picture) {
        Answer missing = pageAnswer(404);
        missing.how = how;
        return missing;
    }
    if (picture->isRedirect) {
        Answer answer = redirectAnswer(*picture->bytes);
        answer.how = how;
        return answer;
    }
    Answer answer;
    answer.contentType = picture->contentType;
    answer.contentLength = std::to_string(picture->bytes->size());
    // With NotFoundPage the body is empty while contentLength still gives the picture's size, e.g.
    // "5120" for a 5120-byte picture; deliverAnswer decides what reaches the wire.
    answer.body = how == Misbehaviour::NotFoundPage ? std::make_shared<const ByteBlock>() : picture->bytes;
    answer.how = how;
    return answer;
}

}  // namespace standin
