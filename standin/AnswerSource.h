#pragma once
// What the stand-in answers a well-formed GET with, for each of its services: the
// service's scripted reply while one is set, else the picture folder's entry for the
// number asked for, else a 404 page, either misbehaving as told; a path that asks
// for no picture is answered with a plain 404 page. The classic service
// answers from the folder itself, the current one from the folder's subfolder named
// after the host the request was tunnelled to ("q1.qlogo.cn", "p.qlogo.cn").
// Settings may change while connections are being answered.
#include "standin/Answer.h"
#include "standin/LoggedRequest.h"
#include "standin/PictureFolder.h"
#include "standin/RequestHead.h"
#include "standin/Service.h"

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>

namespace standin {

class AnswerSource {
public:
    explicit AnswerSource(std::filesystem::path initialFolder);

    void setFolder(std::filesystem::path folder);
    void setMisbehaviour(Service service, Misbehaviour how);
    void setReply(Service service, Reply reply);
    void clearReply(Service service);
    void setPauseMs(int milliseconds);
    // The scripted reply's misbehaviour while one is set, else the folder answers'.
    Misbehaviour misbehaviourOf(Service service);

    Answer answerFor(Service service, const LoggedRequest& request);

private:
    struct Settings {
        Misbehaviour how = Misbehaviour::None;
        std::shared_ptr<const Reply> reply;
    };

    Answer folderAnswer(const std::filesystem::path& from, Misbehaviour how, const PictureQuery& query);

    std::mutex mutex;  // guards the settings; the folder has its own
    std::filesystem::path folder;
    std::array<Settings, serviceCount> settings;
    int pauseMs = defaultPauseMs;
    PictureFolder pictures;
};

}  // namespace standin
