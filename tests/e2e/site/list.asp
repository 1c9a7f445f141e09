<html><head><title>List</title></head>
<body><a href="sub/page.htm">Sub page</a></body></html>
