#pragma once

// A token that ends with its container. Work that outlives what started it (a save whose answer
// comes after the studio has closed) checks it after each co_await before it reads the container
// again.

#include <memory>

namespace tessarine_studio {

class ProviderContainer;

std::weak_ptr<const void> containerLifetime(ProviderContainer& container);

}  // namespace tessarine_studio
