# The corvel-kit package: the imported targets corvel::kit and corvel::base.
# Both archives link the shared ICU and simdjson of the system, found here.
include(CMakeFindDependencyMacro)
find_dependency(ICU COMPONENTS uc)
find_dependency(simdjson CONFIG)
include(${CMAKE_CURRENT_LIST_DIR}/corvel-kit-targets.cmake)
