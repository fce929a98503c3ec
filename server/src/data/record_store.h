#pragma once

// Records kept as the JSON documents the client sends, keyed by id, with their owner, their
// project and one relation row per UUID field so that lists by any parent are index look-ups.

#include "protocol/json.h"

#include <QString>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessarine_server::data {

using tessarine_client::Json;

struct StoredRecord {
    std::string id;
    std::string className;
    std::string owner;      // the author whose record it is
    std::string projectId;  // empty for records outside any project
    Json body;
};

class RecordStore {
public:
    // Opens (and creates) `path`; raises std::runtime_error when SQLite cannot.
    explicit RecordStore(const QString& path);
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    std::optional<StoredRecord> get(const std::string& id) const;
    // Records of a class whose UUID field `field` holds `value`, in the order they were stored.
    std::vector<StoredRecord> listBy(const std::string& className, const std::string& field,
                                     const std::string& value) const;
    std::vector<StoredRecord> listByOwner(const std::string& className, const std::string& owner) const;
    std::vector<StoredRecord> listByClass(const std::string& className) const;
    // Each record of the class as its id, project and the text of the named top-level fields
    // (empty when absent), in the order they were stored, read without decoding the documents.
    struct FieldRow {
        std::string id;
        std::string projectId;
        std::vector<QString> fields;
    };
    std::vector<FieldRow> listFields(const std::string& className, const std::vector<std::string>& fields) const;
    // Every other record that names `id` in one of its UUID fields.
    std::vector<StoredRecord> referencing(const std::string& id) const;

    // Inserts or replaces the record and its relation rows.
    void put(const StoredRecord& record);
    bool remove(const std::string& id);

    // The text of a scene and its change stamp.
    struct SceneText {
        std::string content;
        std::string stamp;
    };
    std::optional<SceneText> sceneText(const std::string& sceneId) const;
    void putSceneText(const std::string& sceneId, const std::string& content, const std::string& stamp);
    void removeSceneText(const std::string& sceneId);
    // Every stored scene text by its scene's id.
    std::unordered_map<std::string, std::string> sceneTexts() const;

    // Uploaded files by id, with their uploader and size, for each author's storage quota.
    void putFile(const std::string& id, const std::string& owner, qint64 bytes);
    void removeFile(const std::string& id);
    std::optional<std::string> fileOwner(const std::string& id) const;
    qint64 fileBytesOf(const std::string& owner) const;

    // The author a sign-in session acts for besides its own (an administrator viewing as
    // another author), by session id; replaced by the next start.
    void setImpersonation(const std::string& sessionId, const std::string& admin, const std::string& target);
    std::optional<std::string> impersonationOf(const std::string& sessionId) const;
    // The audit of impersonations: each start and each write made for the target.
    struct AuditEntry {
        std::string at;
        std::string admin;
        std::string target;
        std::string method;  // "endpoint.method"
        std::string recordId;
    };
    void appendAudit(const AuditEntry& entry);

    // Runs `work` in one transaction: all of it is kept or none.
    template <typename F>
    auto transaction(F&& work) {
        begin();
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                commit();
            } else {
                auto result = work();
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

private:
    void begin();
    void commit();
    void rollback();
    QString connection_;
    int depth_ = 0;
};

}  // namespace tessarine_server::data
