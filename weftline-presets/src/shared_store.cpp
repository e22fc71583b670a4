// The shared store handle: forwards every operation to the boxed store under an access guard.
#include "weftline_presets/shared_store.hpp"

#include <cassert>

namespace weftline_presets {

// Shared access for reading operations; refused while an operation with exclusive access runs.
class SharedStore::ReadAccess {
 public:
  explicit ReadAccess(Cell& cell) : cell_(cell), granted_(!cell.writing) {
    if (granted_) ++cell_.readers;
  }
  ~ReadAccess() {
    if (granted_) --cell_.readers;
  }
  ReadAccess(const ReadAccess&) = delete;
  ReadAccess& operator=(const ReadAccess&) = delete;
  explicit operator bool() const { return granted_; }

 private:
  Cell& cell_;
  bool granted_;
};

// Exclusive access for every other operation; refused while any operation runs.
class SharedStore::WriteAccess {
 public:
  explicit WriteAccess(Cell& cell) : cell_(cell), granted_(!cell.writing && cell.readers == 0) {
    if (granted_) cell_.writing = true;
  }
  ~WriteAccess() {
    if (granted_) cell_.writing = false;
  }
  WriteAccess(const WriteAccess&) = delete;
  WriteAccess& operator=(const WriteAccess&) = delete;
  explicit operator bool() const { return granted_; }

 private:
  Cell& cell_;
  bool granted_;
};

namespace {
Error busy() { return Error{std::string(STORE_BUSY)}; }
}  // namespace

SharedStore::SharedStore(std::unique_ptr<PresetStore> store)
    : cell_(std::make_shared<Cell>(Cell{std::move(store)})) {
  assert(cell_->store);
}

std::vector<Folder> SharedStore::tree() const {
  ReadAccess access(*cell_);
  if (!access) return {};
  return cell_->store->tree();
}

std::optional<std::string> SharedStore::read(const PresetPath& path) const {
  ReadAccess access(*cell_);
  if (!access) return std::nullopt;
  return cell_->store->read(path);
}

bool SharedStore::exists(const PresetPath& path) const {
  ReadAccess access(*cell_);
  return access && cell_->store->exists(path);
}

std::optional<std::string> SharedStore::problem() const {
  ReadAccess access(*cell_);
  if (!access) return std::string(STORE_BUSY);
  return cell_->store->problem();
}

Result<std::string> SharedStore::read_checked(const PresetPath& path) const {
  ReadAccess access(*cell_);
  if (!access) return busy();
  return cell_->store->read_checked(path);
}

Status SharedStore::write(const PresetPath& path, std::string_view text) {
  WriteAccess access(*cell_);
  if (!access) return busy();
  return cell_->store->write(path, text);
}

Status SharedStore::remove(const PresetPath& path) {
  WriteAccess access(*cell_);
  if (!access) return busy();
  return cell_->store->remove(path);
}

Status SharedStore::add_folder(std::string_view name) {
  WriteAccess access(*cell_);
  if (!access) return busy();
  return cell_->store->add_folder(name);
}

Status SharedStore::rename_folder(std::string_view old_name, std::string_view new_name) {
  WriteAccess access(*cell_);
  if (!access) return busy();
  return cell_->store->rename_folder(old_name, new_name);
}

Status SharedStore::remove_folder(std::string_view name) {
  WriteAccess access(*cell_);
  if (!access) return busy();
  return cell_->store->remove_folder(name);
}

Status SharedStore::rename(const PresetPath& path, std::string_view new_name) {
  WriteAccess access(*cell_);
  if (!access) return busy();
  return cell_->store->rename(path, new_name);
}

Status SharedStore::move_to(const PresetPath& path, std::optional<std::string_view> folder) {
  WriteAccess access(*cell_);
  if (!access) return busy();
  return cell_->store->move_to(path, folder);
}

Result<std::string> SharedStore::create_folder() {
  WriteAccess access(*cell_);
  if (!access) return busy();
  return cell_->store->create_folder();
}

}  // namespace weftline_presets
