#pragma once
// What the stand-in answers a well-formed GET with: the scripted reply while one is
// set, else the picture folder's entry for the uin asked for (misbehaving as told),
// else a 404 page. Settings may change while connections are being answered.
#include "standin/Answer.h"
#include "standin/LoggedRequest.h"
#include "standin/PictureFolder.h"

#include <filesystem>
#include <memory>
#include <mutex>

namespace standin {

class AnswerSource {
public:
    explicit AnswerSource(std::filesystem::path initialFolder);

    void setFolder(std::filesystem::path folder);
    void setMisbehaviour(Misbehaviour how);
    void setReply(Reply reply);
    void clearReply();

    Answer answerFor(const LoggedRequest& request);

private:
    Answer folderAnswer(const std::filesystem::path& from, Misbehaviour how, const LoggedRequest& request);

    std::mutex mutex;  // guards the settings; the folder has its own
    std::filesystem::path folder;
    Misbehaviour folderHow = Misbehaviour::None;
    std::shared_ptr<const Reply> reply;
    PictureFolder pictures;
};

}  // namespace standin
