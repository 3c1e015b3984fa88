# The R Makevars file that tools/dev/r_build_env.sh points R_MAKEVARS_USER at:
# the package's C++ is compiled through ccache, so that each R CMD INSTALL of
# unchanged sources (make test's, then R CMD build's for the vignette and
# R CMD check's, both from copies elsewhere) reuses the first one's objects.
# The flags are R's own, untouched; the developer's own Makevars file, if
# any, is read first and still applies.
-include $(RAVELIN_USER_MAKEVARS)
ifeq ($(findstring ccache,$(CXX17)),)
CXX17 := ccache $(CXX17)
endif
