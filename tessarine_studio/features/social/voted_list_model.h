#pragma once

// A list model over records that are voted on (posts, comments): the records in the server's
// order and the author's votes, so that the painted rows can show the chosen arrow. A new list
// resets the model; new votes only repaint.

#include "features/social/discussion_text.h"

#include "protocol/definitions/discussion_and_favourite_records.h"

#include <QAbstractListModel>
#include <QString>

#include <vector>

namespace tessarine_studio {

template <typename Record>
class VotedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setRecords(std::vector<Record> records) {
        beginResetModel();
        records_ = std::move(records);
        endResetModel();
    }
    void setVotes(std::vector<tessarine_client::DiscussionVote> votes) {
        votes_ = std::move(votes);
        repaintAll();
    }
    const std::vector<Record>& records() const { return records_; }
    const Record* at(int row) const {
        return row >= 0 && row < rowCount() ? &records_[static_cast<std::size_t>(row)] : nullptr;
    }
    std::optional<std::int64_t> voteOn(const tessarine_client::UuidValue& id) const { return voteFor(votes_, id); }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(records_.size());
    }
    // What an accessibility reader reads of a row: its text, plain.
    QVariant data(const QModelIndex& index, int role) const override {
        const Record* r = at(index.row());
        if (!r || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
        return textOf(*r);
    }

protected:
    virtual QString textOf(const Record& record) const = 0;
    void repaintAll() {
        if (!records_.empty()) Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    }

private:
    std::vector<Record> records_;
    std::vector<tessarine_client::DiscussionVote> votes_;
};

}  // namespace tessarine_studio
