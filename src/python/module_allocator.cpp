// The module's own operator new and delete, on mimalloc where it can be loaded: linked
// into an extension module only when CMake found mimalloc (tavro_link_extension_module in
// CMakeLists.txt), which names its library in TAVRO_MIMALLOC_LIBRARY.
// Tested by tests/python/test_module_allocator.py.
//
// An open makes about 1,600 small allocations (strings, vectors, nodes of the model)
// and the next open frees them; glibc's malloc spends a fifth of a small document's
// open in them, mostly past its per-thread cache. mimalloc's free lists take the same
// work in a few instructions.
//
// The replacement holds only inside the module. The module links the C++ standard
// library statically and exports nothing but its init function, so every allocation of
// its C++ code, the library's own included, meets the matching release here, and the
// interpreter and the other modules keep their allocator. The distributions build
// mimalloc's library to replace malloc and operator new wherever it is linked, so it
// is not linked: it is loaded on its own (RTLD_LOCAL), where nothing else resolves a
// symbol in it, and only its mi_ functions are called. What the module takes with
// malloc (part buffers, inflated and compressed bytes, with their huge-page advice)
// stays on glibc.
//
// Every thread but the pool's helpers takes blocks from mimalloc; the helpers keep
// glibc's. mimalloc keeps a thread's freed blocks for that thread, and a
// large body read on thirteen helpers and freed by the caller left a quarter more
// memory held at the peak than glibc does. The blocks mimalloc gives lie in one
// address range reserved for them (an exclusive arena, each calling thread allocating
// from a heap of its own in it), so a release tells the two kinds apart by address,
// whichever thread frees (a block mimalloc gives outside it is not kept). When the range
// is full, or mimalloc cannot be loaded, blocks come from glibc.
#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

// Declarations only: the functions are looked up in the library loaded, of the version
// CMake checked these declarations against.
#include <mimalloc.h>

#include "core/parallel_jobs.h"

namespace {

// The range reserved: address space only, committed by mimalloc as it is used.
constexpr std::size_t kArenaBytes = std::size_t{32} << 30;

// What the first allocation of the process loads, set before mimalloc gives its first
// block: a block in the arena's range [arena_first, arena_first + arena_size) was given
// by mimalloc, one elsewhere by glibc (the range is empty until then).
std::atomic<std::uintptr_t> arena_first{0};
std::atomic<std::uintptr_t> arena_size{0};
struct Mimalloc {
  decltype(&mi_heap_new_in_arena) new_heap = nullptr;
  decltype(&mi_heap_malloc) take = nullptr;
  decltype(&mi_heap_malloc_aligned) take_aligned = nullptr;
  decltype(&mi_free) give_back = nullptr;
  mi_arena_id_t arena{};
};
Mimalloc mimalloc;

template <class F>
bool look_up(void* library, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(library, name));
  return f != nullptr;
}

bool load() {
  // RTLD_NODELETE: blocks outlive any handle.
  void* library = dlopen(TAVRO_MIMALLOC_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) return false;
  Mimalloc m;
  decltype(&mi_reserve_os_memory_ex) reserve = nullptr;
  decltype(&mi_arena_area) area = nullptr;
  if (!look_up(library, "mi_reserve_os_memory_ex", reserve) || !look_up(library, "mi_arena_area", area) ||
      !look_up(library, "mi_heap_new_in_arena", m.new_heap) || !look_up(library, "mi_heap_malloc", m.take) ||
      !look_up(library, "mi_heap_malloc_aligned", m.take_aligned) || !look_up(library, "mi_free", m.give_back))
    return false;
  // Not committed, no large OS pages, exclusive: only the heaps made in it use it.
  if (reserve(kArenaBytes, false, false, true, &m.arena) != 0) return false;
  std::size_t size = 0;
  void* start = area(m.arena, &size);
  if (start == nullptr || size == 0) return false;
  mimalloc = m;
  arena_first.store(reinterpret_cast<std::uintptr_t>(start), std::memory_order_relaxed);
  arena_size.store(size, std::memory_order_relaxed);
  return true;
}

// This thread's heap in the arena, made at its first allocation; null on the pool's
// helpers and without mimalloc.
struct ThreadHeap {
  mi_heap_t* heap = nullptr;
  bool known = false;
};
thread_local ThreadHeap this_thread;

[[gnu::noinline]] mi_heap_t* first_heap_of_thread(ThreadHeap& t) {
  static const bool loaded = load();
  t.known = true;
  if (loaded && !tavro::on_pool_helper()) t.heap = mimalloc.new_heap(mimalloc.arena);
  return t.heap;
}

mi_heap_t* thread_heap() {
  ThreadHeap& t = this_thread;
  if (t.heap != nullptr || t.known) [[likely]]
    return t.heap;
  return first_heap_of_thread(t);
}

void* glibc_take(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

void* glibc_take_aligned(std::size_t size, std::size_t alignment) {
  void* p = nullptr;
  return posix_memalign(&p, alignment, size == 0 ? 1 : size) == 0 ? p : nullptr;
}

bool in_arena(const void* p) {
  const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(p) - arena_first.load(std::memory_order_relaxed);
  return offset < arena_size.load(std::memory_order_relaxed);
}

// A block of mimalloc's outside the arena (should a full arena ever send a heap to the
// system) could not be told from glibc's at its release: it is given back at once.
void* checked(void* p) {
  if (p == nullptr || in_arena(p)) [[likely]]
    return p;
  mimalloc.give_back(p);
  return nullptr;
}

// One block, or null; `alignment` 0 asks for operator new's own.
void* take_once(std::size_t size, std::size_t alignment) {
  if (mi_heap_t* heap = thread_heap()) {
    void* p = alignment == 0 ? mimalloc.take(heap, size) : mimalloc.take_aligned(heap, size, alignment);
    if ((p = checked(p)) != nullptr) [[likely]]
      return p;
  }
  return alignment == 0 ? glibc_take(size) : glibc_take_aligned(size, alignment);
}

// The standard asks the new handler to be tried before failing.
[[gnu::cold]] void run_new_handler() {
  const std::new_handler handler = std::get_new_handler();
  if (handler == nullptr) throw std::bad_alloc();
  handler();
}

void* take(std::size_t size, std::size_t alignment = 0) {
  for (;;) {
    if (void* p = take_once(size, alignment)) [[likely]]
      return p;
    run_new_handler();
  }
}

void* try_take(std::size_t size, std::size_t alignment = 0) noexcept {
  try {
    return take(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

// Null is in no range, and glibc ignores it.
void give_back(void* p) noexcept {
  if (in_arena(p)) {
    mimalloc.give_back(p);
  } else {
    std::free(p);
  }
}

}  // namespace

void* operator new(std::size_t size) { return take(size); }
void* operator new[](std::size_t size) { return take(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return try_take(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return try_take(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return take(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return take(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return try_take(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return try_take(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* p) noexcept { give_back(p); }
void operator delete[](void* p) noexcept { give_back(p); }
void operator delete(void* p, std::size_t) noexcept { give_back(p); }
void operator delete[](void* p, std::size_t) noexcept { give_back(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give_back(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give_back(p); }
void operator delete(void* p, std::align_val_t) noexcept { give_back(p); }
void operator delete[](void* p, std::align_val_t) noexcept { give_back(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { give_back(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { give_back(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { give_back(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { give_back(p); }
