# Native tests of the installer: payload layout and tool, worker, wizard, uninstaller.
add_executable(setup_tests
  ${CMAKE_CURRENT_LIST_DIR}/setup_payload_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setup_worker_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setup_wizard_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setup_uninstall_test.cpp
)
target_include_directories(setup_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(setup_tests PRIVATE kes_setup_core kes_payload_builder GTest::gtest_main)
gtest_discover_tests(setup_tests PROPERTIES LABELS unit DISCOVERY_TIMEOUT 30)
