// allowed from base
