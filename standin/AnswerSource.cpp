#include "standin/AnswerSource.h"

#include "standin/RequestHead.h"

#include <utility>

namespace standin {

AnswerSource::AnswerSource(std::filesystem::path initialFolder) : folder(std::move(initialFolder)) {}

void AnswerSource::setFolder(std::filesystem::path newFolder) {
    std::lock_guard lock(mutex);
    folder = std::move(newFolder);
}

void AnswerSource::setMisbehaviour(Misbehaviour how) {
    std::lock_guard lock(mutex);
    folderHow = how;
}

void AnswerSource::setReply(Reply newReply) {
    auto shared = std::make_shared<const Reply>(std::move(newReply));
    std::lock_guard lock(mutex);
    reply = std::move(shared);
}

void AnswerSource::clearReply() {
    std::lock_guard lock(mutex);
    reply.reset();
}

Answer AnswerSource::answerFor(const LoggedRequest& request) {
    std::shared_ptr<const Reply> scripted;
    std::filesystem::path from;
    Misbehaviour how = Misbehaviour::None;
    {
        std::lock_guard lock(mutex);
        scripted = reply;
        from = folder;
        how = folderHow;
    }
    if (scripted) return answerFromReply(std::move(scripted));
    return folderAnswer(from, how, request);
}

Answer AnswerSource::folderAnswer(const std::filesystem::path& from, Misbehaviour how, const LoggedRequest& request) {
    const PictureQuery query = parsePictureTarget(request.target);
    if (!query.isPicture) return pageAnswer(404);
    std::optional<FolderPicture> picture = pictures.find(from, query.uin);
    if (!picture) return pageAnswer(404);
    if (picture->isRedirect) {
        Answer answer = redirectAnswer(*picture->bytes);
        answer.how = how;
        return answer;
    }
    Answer answer;
    answer.contentType = picture->contentType;
    answer.contentLength = std::to_string(picture->bytes->size());
    answer.body = how == Misbehaviour::NotFoundPage ? std::make_shared<const ByteBlock>() : picture->bytes;
    answer.how = how;
    return answer;
}

}  // namespace standin
