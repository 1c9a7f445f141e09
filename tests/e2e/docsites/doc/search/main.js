function getSearchTermFromLocation() {
  var sPageURL = window.location.search.substring(1);
  var sURLVariables = sPageURL.split('&');
  for (var i = 0; i < sURLVariables.length; i++) {
    var sParameterName = sURLVariables[i].split('=');
    if (sParameterName[0] == 'q') {
      return decodeURIComponent(sParameterName[1].replace(/\+/g, '%20'));
    }
  }
}

var searchWorker = null;
if (!window.Worker) {
  console.log('Web Worker API not supported');
} else {
  searchWorker = new Worker('worker.js');
  searchWorker.postMessage({init: true});
  searchWorker.onerror = function (e) {
    console.log('Could not load worker.js');
  };
}
