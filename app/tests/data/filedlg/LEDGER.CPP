/* Zentavir V6.0 12.11.2026 16:45 Ben
Ledger totals
per account */
/* Zentavir O
If=vertical
 */
int main() { return 0; }
