#pragma once

// The plot editor's state and its structure commands: create, rename, move and delete the books,
// parts, chapters and scenes of one plot, each asking the author through a dialog and writing
// through the plot facades. The editor screen binds them to its buttons, menus and views; the
// state follows the stored plot through plotProvider.
//
// Every command runs on its own. After each wait (a dialog, a write) it goes on only while its
// screen still exists; a screen that is gone ends it without a message.

#include "core/state/provider_container.h"
#include "features/plot/copy_plot_to_book.h"
#include "features/plot/plot_dialogs.h"
#include "features/plot/structure_template.h"

#include "protocol/definitions/plot_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessarine_studio {

class PlotEditorState {
public:
    PlotEditorState(ProviderContainer& container, QWidget* screen, tessarine_client::UuidValue projectId,
                    tessarine_client::Plot plot, PlotEditorDialogs dialogs = PlotEditorDialogs::standard(),
                    CopyToBookServices copyServices = {});
    ~PlotEditorState();
    PlotEditorState(const PlotEditorState&) = delete;
    PlotEditorState& operator=(const PlotEditorState&) = delete;

    const tessarine_client::Plot& plot() const { return plot_; }
    void setPlot(tessarine_client::Plot plot) { plot_ = std::move(plot); }
    const tessarine_client::UuidValue& projectId() const { return projectId_; }

    StructureTemplate structureTemplate() const { return template_; }
    void setStructureTemplate(StructureTemplate value) { template_ = value; }
    const std::optional<tessarine_client::UuidValue>& selectedSceneId() const { return selectedSceneId_; }
    void selectScene(std::optional<tessarine_client::UuidValue> id) { selectedSceneId_ = std::move(id); }
    bool isCopying() const { return copying_; }

    // Saves the plot's thumbnail after a structural change; the editor screen sets it.
    std::function<QCoro::Task<void>()> saveThumbnail;

    // The plot's own chapters (outside its books), its books' chapters and parts, in sort order.
    std::vector<tessarine_client::PlotChapter> chapters() const;
    std::vector<tessarine_client::PlotChapter> chaptersForBook(const tessarine_client::UuidValue& bookId) const;
    std::vector<tessarine_client::PlotPart> partsForBook(const tessarine_client::UuidValue& bookId) const;
    std::vector<tessarine_client::PlotPart> ungroupedParts() const;

    QCoro::Task<void> createBook();
    QCoro::Task<std::optional<tessarine_client::PlotPart>> createPart(
        std::optional<tessarine_client::UuidValue> plotBookId);
    QCoro::Task<void> createChapter(std::optional<tessarine_client::UuidValue> plotBookId);
    QCoro::Task<void> addChapterToPart(tessarine_client::PlotPart part);
    QCoro::Task<void> createScene(std::optional<tessarine_client::PlotChapter> chapter);
    QCoro::Task<void> renameBook(tessarine_client::PlotBook book);
    QCoro::Task<void> renamePart(tessarine_client::PlotPart part);
    QCoro::Task<void> renameChapter(tessarine_client::PlotChapter chapter);
    QCoro::Task<void> setChapterActLabel(tessarine_client::PlotChapter chapter);
    QCoro::Task<void> moveChapterToPart(tessarine_client::PlotChapter chapter);
    QCoro::Task<void> deleteBook(tessarine_client::PlotBook book);
    QCoro::Task<void> deletePart(tessarine_client::PlotPart part);
    QCoro::Task<void> deleteChapter(tessarine_client::PlotChapter chapter);
    // Asks first ("Delete Scene"), as every deletion does.
    QCoro::Task<void> deleteScene(tessarine_client::PlotScene scene);
    QCoro::Task<void> editScene(tessarine_client::PlotScene scene);
    QCoro::Task<void> updateSceneStatus(tessarine_client::PlotScene scene, QString status);
    // Copies the plot's own chapters and scenes into a draft the author picks.
    QCoro::Task<void> copyToBook();

private:
    using Alive = std::weak_ptr<int>;
    bool shown(const Alive& alive) const { return !alive.expired() && screen_; }
    void showError(const QString& prefix, const std::exception_ptr& error);
    void showMessage(const QString& text);
    QCoro::Task<std::optional<QString>> promptForText(QString label, QString title, QString initialValue = {},
                                                      QString submitLabel = QStringLiteral("Create"));
    QCoro::Task<void> thumbnail();
    QCoro::Task<void> createChapterIn(std::optional<tessarine_client::UuidValue> plotBookId,
                                      std::optional<tessarine_client::UuidValue> plotPartId);

    ProviderContainer& container_;
    QPointer<QWidget> screen_;
    tessarine_client::UuidValue projectId_;
    tessarine_client::Plot plot_;
    PlotEditorDialogs dialogs_;
    CopyToBookServices copyServices_;
    StructureTemplate template_ = StructureTemplate::threeAct;
    std::optional<tessarine_client::UuidValue> selectedSceneId_;
    bool copying_ = false;
    ProviderSubscription plotSubscription_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tessarine_studio
