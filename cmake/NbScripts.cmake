# Compiling Small scripts (.sma) to AMX images at build time.
find_program(EMBRYO_CC embryo_cc)
