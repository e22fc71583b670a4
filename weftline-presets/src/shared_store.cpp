// The shared store handle: forwards every operation to the boxed store under an access guard.
#include "weftline_presets/shared_store.hpp"

#include <cassert>

namespace weftline_presets {

namespace {
// Each operation takes a guard on the boxed store, from cell_.read() for queries and cell_.write()
// for changes, and forwards the call through it. If the guard tests false, the call returns
// without touching the store. Operations that can carry an error then report STORE_BUSY, while
// tree(), read() and exists() can't and answer as if nothing were there. The guard is a local
// variable, so it's held until the forwarded call has returned.
Error busy() { return Error{std::string(STORE_BUSY)}; }
}  // namespace

SharedStore::SharedStore(std::unique_ptr<PresetStore> store) : cell_(std::move(store)) {
  // Every forwarded call dereferences the pointer without a test, so a null store must not get in.
  // The assertion checks this only in builds that keep assertions.
  assert(*cell_.read());
}

std::vector<Folder> SharedStore::tree() const {
  const auto store = cell_.read();
  // A busy store lists nothing, not even the top-level entry that a MemoryStore gives when empty.
  if (!store) return {};
  return (*store)->tree();
}

std::optional<std::string> SharedStore::read(const PresetPath& path) const {
  const auto store = cell_.read();
  // No value means either a missing preset or a busy store; read_checked() tells the two apart.
  if (!store) return std::nullopt;
  return (*store)->read(path);
}

bool SharedStore::exists(const PresetPath& path) const {
  const auto store = cell_.read();
  // False may also mean busy, so it's no proof that a name is free.
  return store && (*store)->exists(path);
}

std::optional<std::string> SharedStore::problem() const {
  const auto store = cell_.read();
  if (!store) return std::string(STORE_BUSY);
  return (*store)->problem();
}

Result<std::string> SharedStore::read_checked(const PresetPath& path) const {
  const auto store = cell_.read();
  if (!store) return busy();
  return (*store)->read_checked(path);
}

Status SharedStore::write(const PresetPath& path, std::string_view text) {
  const auto store = cell_.write();
  if (!store) return busy();
  return (*store)->write(path, text);
}

Status SharedStore::remove(const PresetPath& path) {
  const auto store = cell_.write();
  if (!store) return busy();
  return (*store)->remove(path);
}

Status SharedStore::add_folder(std::string_view name) {
  const auto store = cell_.write();
  if (!store) return busy();
  return (*store)->add_folder(name);
}

Status SharedStore::rename_folder(std::string_view old_name, std::string_view new_name) {
  const auto store = cell_.write();
  if (!store) return busy();
  return (*store)->rename_folder(old_name, new_name);
}

Status SharedStore::remove_folder(std::string_view name) {
  const auto store = cell_.write();
  if (!store) return busy();
  return (*store)->remove_folder(name);
}

Status SharedStore::rename(const PresetPath& path, std::string_view new_name) {
  const auto store = cell_.write();
  if (!store) return busy();
  // The whole rename runs under one write guard. The default steps of read, write and remove, run
  // on this handle, would take a guard each and let another change in between them.
  return (*store)->rename(path, new_name);
}

Status SharedStore::move_to(const PresetPath& path, std::optional<std::string_view> folder) {
  const auto store = cell_.write();
  if (!store) return busy();
  return (*store)->move_to(path, folder);
}

Result<std::string> SharedStore::create_folder() {
  const auto store = cell_.write();
  if (!store) return busy();
  // Choosing a free name and adding the folder share one guard for the same reason.
  return (*store)->create_folder();
}

}  // namespace weftline_presets
