#pragma once

// Uploading the pictures a board shows; reading, checking and loading them is the studio's
// shared picture source.

#include "ui/components/picture_source.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace tessarine_client {
class Client;
}

namespace tessarine_studio {

struct BoardImageUpload {
    QString imageId;
    QString url;
};

// Uploads the bytes unchanged under a new image id; answers the stored picture's address.
QCoro::Task<BoardImageUpload> uploadBoardImage(std::shared_ptr<tessarine_client::Client> client, QString boardId,
                                               PickedImage image);

}  // namespace tessarine_studio
