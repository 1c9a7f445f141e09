/*
 * doctools.js
 * Base JavaScript utilities for all documentation pages.
 */
"use strict";

const _ready = (callback) => {
  if (document.readyState !== "loading") {
    callback();
  } else {
    document.addEventListener("DOMContentLoaded", callback);
  }
};

const Documentation = {
  init: () => {
    Documentation.initDomainIndexTable();
  },
  initDomainIndexTable: () => {
    const toggler = (el) => {
      const idNumber = el.id.substr(7);
      const toggledRows = document.querySelectorAll(`tr.cg-${idNumber}`);
      if (el.src.substr(-9) === "minus.png") el.src = `${el.src.substr(0, el.src.length - 9)}plus.png`;
      else el.src = `${el.src.substr(0, el.src.length - 8)}minus.png`;
      toggledRows.forEach((el) => el.style.display = el.style.display === "" ? "none" : "");
    };
  },
};

_ready(Documentation.init);
