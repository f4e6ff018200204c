// The overload set for std::visit: one lambda per alternative and no catch-all, so that
// a new alternative fails to compile where a visit does not handle it. Tested through
// its users (the body and table writers).
//
//   std::visit(Overloaded{[](const A&) { ... }, [](const B&) { ... }}, value);
#ifndef TAVRO_CORE_OVERLOADED_H_
#define TAVRO_CORE_OVERLOADED_H_

namespace tavro {

template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace tavro

#endif  // TAVRO_CORE_OVERLOADED_H_
