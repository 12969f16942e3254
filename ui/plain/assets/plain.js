(() => {
  const name = document.getElementById("app-name");
  const version = document.getElementById("app-version");
  window.kavelo
    .invoke("get_app_info")
    .then((info) => {
      name.textContent = info.name;
      version.textContent = "Version " + info.version;
      version.dataset.state = "loaded";
    })
    .catch(() => {
      // The version is hidden when it cannot be read.
      version.textContent = "";
      version.dataset.state = "failed";
    });
})();
