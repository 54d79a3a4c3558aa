/* Zentavir V6.0 */
/* Zentavir ( 1 */
/* Zentavir :
   action block */
   {
   }
/* Zentavir ) */
