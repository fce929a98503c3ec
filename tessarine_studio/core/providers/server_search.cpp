/*
 * Provides a search function that holds on to the client read when the provider was built and
 * sends each query through it.
 */
#include "core/providers/server_search.h"

#include "core/providers/client_provider.h"

#include "protocol/client.h"
#include "protocol/definitions/update_reorder_search_and_link_records.h"

namespace tessarine_studio {

const Provider<ServerSearch> serverSearchProvider{
    "serverSearchProvider", [](Ref ref) -> ServerSearch {
        auto client = ref.read(clientProvider);
        return [client](tessarine_client::UuidValue authorId,
                        QString query) -> QCoro::Task<std::vector<tessarine_client::SearchResult>> {
            // The answer is copied element by element into a plain vector, the type ServerSearch
            // promises.
            auto list = co_await client->search.search(authorId, query.toStdString());
            co_return std::vector<tessarine_client::SearchResult>(list.begin(), list.end());
        };
    }};

}  // namespace tessarine_studio
