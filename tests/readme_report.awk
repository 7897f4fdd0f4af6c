# Prints the report as a README shows it, in its first fenced block.
/^```/ { block++; next }
block == 1
