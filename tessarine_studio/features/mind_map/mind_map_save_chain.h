#pragma once

// MindMapSaveChain: every write of one map's record, one at a time, so the server keeps the
// newest last: content saves, thumbnails, renames and moves to a folder.

#include "core/state/provider_container.h"
#include "core/state/save_lane.h"

#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessarine_studio {

// A change of the record's own fields (name, folder), applied to the record that is sent.
using MindMapRecordChange = std::function<void(tessarine_client::MindMap&)>;

// A record that falls due while one is sent waits and goes next, and a newer record replaces a
// waiting one. It holds the records themselves, so a chained save still goes out when its
// editor is gone. Every editor, dialog and tree command of the same map shares the one chain.
class MindMapSaveChain : public QObject, public std::enable_shared_from_this<MindMapSaveChain> {
    Q_OBJECT
public:
    static std::shared_ptr<MindMapSaveChain> forMap(const QString& mapId);

    // Completes when this record, or a newer one that replaced it while waiting, has been
    // saved; that save's error is thrown.
    QCoro::Task<tessarine_client::MindMap> save(ProviderContainer& container, tessarine_client::MindMap record);
    // Renames or moves the map after what is under way, on the newest content this chain knows
    // (what waits, what is being sent, else `current`). A record that comes in before the change
    // has gone out carries it too, so an older save never puts the old name or folder back.
    // On success `changed` tells the open editors, whose later saves then carry it themselves.
    QCoro::Task<tessarine_client::MindMap> change(ProviderContainer& container, tessarine_client::MindMap current,
                                                  MindMapRecordChange change);
    // Sends the thumbnail's path with the content last saved (or waiting): never unsaved work.
    QCoro::Task<void> saveThumbnail(ProviderContainer& container, tessarine_client::MindMap lastSaved,
                                    std::string path);
    bool busy() const { return lane_->busy(); }
    // Completes when nothing is sent or waiting.
    QCoro::Task<void> idle();

Q_SIGNALS:
    void changed(const tessarine_studio::MindMapRecordChange& change);

private:
    // Queues the record in place of one still waiting; completes with the save that carried it.
    QCoro::Task<tessarine_client::MindMap> enqueue(ProviderContainer& container, tessarine_client::MindMap record);
    // The lane's job: sends whatever waits when its turn comes.
    QCoro::Task<tessarine_client::MindMap> sendPending(ProviderContainer* container);

    std::shared_ptr<SaveLane<tessarine_client::MindMap>> lane_ = SaveLane<tessarine_client::MindMap>::create();
    std::optional<tessarine_client::MindMap> pending_;
    std::vector<MindMapRecordChange> pendingChanges_;  // changes that have not gone out yet
    std::optional<tessarine_client::MindMap> sending_;
    std::optional<tessarine_client::MindMap> lastSent_;
};

}  // namespace tessarine_studio
