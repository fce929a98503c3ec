/*
 * Sends one picked picture to the server under a freshly made id and pairs that id with the
 * returned URL.
 */
#include "features/boards/board_image_source.h"

#include "protocol/client.h"
#include "protocol/uuid_value.h"

#include <stdexcept>

namespace tessarine_studio {

// Arguments are taken by value so that they live in the coroutine frame while the upload is
// suspended. A picture of exactly the limit passes.
QCoro::Task<BoardImageUpload> uploadBoardImage(std::shared_ptr<tessarine_client::Client> client, QString boardId,
                                               PickedImage image) {
    if (image.bytes.size() > kPictureMaxBytes) throw std::runtime_error("The picture is larger than 20 MiB.");
    const QString imageId = QString::fromStdString(tessarine_client::UuidValue::random().toString());
    const std::string url = co_await client->fileUpload.uploadResearchBoardImage(
        image.bytes, boardId.toStdString(), imageId.toStdString(), image.name.toStdString());
    co_return BoardImageUpload{imageId, QString::fromStdString(url)};
}

}  // namespace tessarine_studio
