# How many of the permutations of a list of brands (bench/lookalike_permutations.py)
# host_lookalike() finds with the right target, per kind of permutation.
# Usage: Rscript bench/lookalike_recall.R PERMUTATIONS.tsv SITE...
suppressPackageStartupMessages(library(ravelin))
args <- commandArgs(trailingOnly = TRUE)
perms <- utils::read.delim(args[[1L]], header = FALSE, col.names = c("site", "host", "kind"),
                           encoding = "UTF-8", quote = "", stringsAsFactors = FALSE)
brands <- args[-1L]
found <- host_lookalike(perms$host, brands)
right <- !is.na(found$target) & found$target == perms$site
short <- nchar(sub("\\..*$", "", perms$site)) < 5L
cat(sprintf("Permutations of %d sites: %s, found with the right target: %.1f%%",
            length(brands), format(nrow(perms), big.mark = ","), 100 * mean(right)),
    sprintf("(%.1f%% for labels of five characters or more, %.1f%% for shorter ones)\n",
            100 * mean(right[!short]), 100 * mean(right[short])))
by_kind <- sort(tapply(right, perms$kind, mean))
counts <- table(perms$kind)[names(by_kind)]
cat(sprintf("%15s %8s %7s\n", "permutation", "count", "found"))
cat(sprintf("%15s %8d %6.1f%%\n", names(by_kind), as.integer(counts), 100 * by_kind), sep = "")
wrong <- sum(!is.na(found$target) & found$target != perms$site)
cat(sprintf("found with another target: %d\n", wrong))
