library(testthat)
library(ravelin)

test_check("ravelin")
