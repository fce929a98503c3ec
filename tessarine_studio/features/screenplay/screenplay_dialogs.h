#pragma once

// The five small dialogs that make and edit screenplay containers: a stand-alone screenplay, a
// season, an episode with its script, and the details of seasons and episodes. Each checks its
// required texts, runs one write, shows "Creating…" or "Saving…" meanwhile, closes with the
// record the write returned, and stays open with a message when the write fails.
//
// `create` builds a dialog around any write (tests give their own); `show` runs it over the
// context's window with the screenplay write facade.

#include "protocol/definitions/screenplay_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tessarine_studio {

class ProviderContainer;
class TessarineDialog;

template <typename T>
using DialogResult = std::shared_ptr<std::optional<T>>;

class NewScreenplayDialog {
public:
    using Write = std::function<QCoro::Task<tessarine_client::ScreenplayDocument>(QString title)>;
    static TessarineDialog* create(Write write, DialogResult<tessarine_client::ScreenplayDocument> result);
    static QCoro::Task<std::optional<tessarine_client::ScreenplayDocument>> show(QWidget* context,
                                                                                 ProviderContainer& container,
                                                                                 tessarine_client::UuidValue projectId);
};

class NewSeasonDialog {
public:
    using Write = std::function<QCoro::Task<tessarine_client::ScreenplaySeason>(QString name)>;
    static TessarineDialog* create(Write write, DialogResult<tessarine_client::ScreenplaySeason> result);
    static QCoro::Task<std::optional<tessarine_client::ScreenplaySeason>> show(QWidget* context,
                                                                               ProviderContainer& container,
                                                                               tessarine_client::UuidValue projectId,
                                                                               std::int64_t sortOrder);
};

class EditSeasonDialog {
public:
    using Write = std::function<QCoro::Task<tessarine_client::ScreenplaySeason>(QString name)>;
    static TessarineDialog* create(const tessarine_client::ScreenplaySeason& season, Write write,
                                   DialogResult<tessarine_client::ScreenplaySeason> result);
    static QCoro::Task<std::optional<tessarine_client::ScreenplaySeason>> show(
        QWidget* context, ProviderContainer& container, tessarine_client::UuidValue projectId,
        tessarine_client::ScreenplaySeason season);
};

class NewEpisodeDialog {
public:
    using Write = std::function<QCoro::Task<tessarine_client::ScreenplayDocument>(QString code, QString title)>;
    static TessarineDialog* create(Write write, DialogResult<tessarine_client::ScreenplayDocument> result);
    static QCoro::Task<std::optional<tessarine_client::ScreenplayDocument>> show(QWidget* context,
                                                                                 ProviderContainer& container,
                                                                                 tessarine_client::UuidValue projectId,
                                                                                 tessarine_client::UuidValue seasonId,
                                                                                 std::int64_t sortOrder);
};

class EditEpisodeDialog {
public:
    static const QStringList& statuses();  // "draft", "rewriting", "locked"
    struct Values {
        QString code, title, status, logline, storyNotes, productionNotes;
    };
    using Write = std::function<QCoro::Task<tessarine_client::ScreenplayEpisode>(Values values)>;
    static TessarineDialog* create(const tessarine_client::ScreenplayEpisode& episode, Write write,
                                   DialogResult<tessarine_client::ScreenplayEpisode> result);
    static QCoro::Task<std::optional<tessarine_client::ScreenplayEpisode>> show(
        QWidget* context, ProviderContainer& container, tessarine_client::UuidValue projectId,
        tessarine_client::ScreenplayEpisode episode);
};

}  // namespace tessarine_studio
