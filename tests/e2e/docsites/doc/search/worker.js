onmessage = function (e) {
  if (e.data.init) {
    postMessage({allowSearch: true});
  }
};
