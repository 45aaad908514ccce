# Fails when FILE is larger than MAX bytes.
cmake_minimum_required(VERSION 3.20)
file(SIZE "${FILE}" size)
if(size GREATER MAX)
  message(FATAL_ERROR "${FILE} is ${size} bytes, over its budget of ${MAX}")
endif()
message(STATUS "${FILE}: ${size} of ${MAX} bytes")
